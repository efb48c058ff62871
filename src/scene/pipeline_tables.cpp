/*
 * Builds a shader pair's six pipelines, which differ only in polygon mode and culling; vertex
 * layout, descriptor bindings and disabled blending are the same for each entry.
 */
#include "scene/pipeline_tables.h"

#include <kestrel.h>
#include <mxt.h>

PipelineTable createPipelineTable(const std::string& vertexShader, const std::string& fragmentShader,
                                  const std::vector<VkDescriptorSetLayoutBinding>& bindings) {
    constexpr std::array<VkPolygonMode, 2> kPolygonModes{VK_POLYGON_MODE_FILL, VK_POLYGON_MODE_LINE};
    constexpr std::array<VkCullModeFlags, 3> kCullModes{VK_CULL_MODE_NONE, VK_CULL_MODE_BACK_BIT,
                                                        VK_CULL_MODE_FRONT_BIT};
    PipelineTable table{};
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            // The c_str() pointers put into the config stay valid only as long as paths, so paths
            // must live until the pipeline has been created.
            const auto paths = mxtFindShaderFiles({vertexShader, fragmentShader}).front();
            KstGraphicsPipelineConfig config;
            config.vertexShaderPath = paths[0].c_str();
            config.fragmentShaderPath = paths[1].c_str();
            // Strides are in bytes: 12 for three floats, 8 for two. They must match the vertex
            // streams a draw binds.
            config.vertexInputBuffers = {
                {0, 12, VK_VERTEX_INPUT_RATE_VERTEX},
                {1, 12, VK_VERTEX_INPUT_RATE_VERTEX},
                {2, 8, VK_VERTEX_INPUT_RATE_VERTEX},
            };
            config.inputAttributeDescriptions = {
                {0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0},
                {1, 1, VK_FORMAT_R32G32B32_SFLOAT, 0},
                {2, 2, VK_FORMAT_R32G32_SFLOAT, 0},
            };
            config.polygonDrawMode = kPolygonModes[row];
            config.triangleCullingMode = kCullModes[column];
            config.descriptorLayout = bindings;
            config.enableAlphaBlending = false;
            // Row 1, column 2 lands in entry 5: lines, front faces culled.
            table[pipelineTableIndex(row, column)] = kstCreateGraphicsPipeline(config, false);
        }
    }
    return table;
}
