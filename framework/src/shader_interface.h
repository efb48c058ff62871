#pragma once
// The descriptor interface of a compiled shader stage, read from its SPIR-V words, and its comparison with
// the bindings a pipeline is configured with. Both are pure functions, so they run without a device.
// A driver may crash on a shader that reads a descriptor its layout lacks, so a pipeline whose stages do
// not fit its layout is refused like one whose shaders do not compile.
#include <vulkan/vulkan.h>

#include <cstdint>
#include <string>
#include <vector>

// One descriptor (or push-constant block) that a stage statically uses.
struct KstShaderResource {
    std::uint32_t set = 0;
    std::uint32_t binding = 0;
    VkDescriptorType type = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    std::uint32_t count = 1;     // array elements; 0 for a runtime-sized array
    bool pushConstant = false;   // a push-constant block has no set, binding or type
    bool operator==(const KstShaderResource&) const = default;
};

// The resources the module's functions use, in declaration order; declared but unused ones are left out, as
// Vulkan only requires the layout to cover what a stage uses. Malformed words give what was read so far.
std::vector<KstShaderResource> kstReflectDescriptorInterface(const std::vector<std::uint32_t>& spirvWords);

// One line per resource that the bindings of set 0 do not cover for stage: a missing binding, another
// descriptor type, too few descriptors, a binding not visible to the stage, a set other than 0, or a
// push-constant block (pipelines have no push-constant ranges). Empty when the stage fits.
std::vector<std::string> kstFindDescriptorMismatches(const std::vector<KstShaderResource>& resources,
                                                     VkShaderStageFlagBits stage,
                                                     const std::vector<VkDescriptorSetLayoutBinding>& bindings);
