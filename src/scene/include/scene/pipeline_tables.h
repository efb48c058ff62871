#pragma once
// Six pipelines per shader pair, one per polygon mode and culling: entry = polygon row * 3 + cull column.
// Row 0 fills, row 1 draws lines; columns cull none, back, front.
#include <vulkan/vulkan.h>

#include <array>
#include <string>
#include <vector>

using PipelineTable = std::array<VkPipeline, 6>;

// The entry the render switches select.
inline int pipelineTableIndex(int wireframeMode, int cullModeIndex) { return wireframeMode * 3 + cullModeIndex; }

// Builds the six pipelines from the two shader files (resolved through the asset search for every entry).
PipelineTable createPipelineTable(const std::string& vertexShader, const std::string& fragmentShader,
                                  const std::vector<VkDescriptorSetLayoutBinding>& bindings);
