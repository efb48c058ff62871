/*
 * Walks a module's SPIR-V words once, finds the descriptors its functions reach, and compares them
 * with the layout bindings of a pipeline. The walk sorts instructions into a Module: types,
 * constants, decorations, module-level variables and the ids that functions use. Variables are
 * resolved to resources only after the walk, because uses come after declarations. The recorded
 * instructions point into the caller's words, so the Module is good only while that vector lives
 * unchanged. The comparison takes the finished resources, needs no SPIR-V and returns one line of
 * text for each resource that does not fit.
 */
#include "shader_interface.h"

#include <vulkan/vulkan.hpp>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace {

// SPIR-V opcodes, decorations and storage classes this reader needs.
enum Op : std::uint32_t {
    kOpFunctionCall = 57,
    kOpTypeImage = 25,
    kOpTypeSampler = 26,
    kOpTypeSampledImage = 27,
    kOpTypeArray = 28,
    kOpTypeRuntimeArray = 29,
    kOpTypePointer = 32,
    kOpConstant = 43,
    kOpFunction = 54,
    kOpFunctionEnd = 56,
    kOpVariable = 59,
    kOpImageTexelPointer = 60,
    kOpLoad = 61,
    kOpStore = 62,
    kOpCopyMemory = 63,
    kOpCopyMemorySized = 64,
    kOpAccessChain = 65,
    kOpInBoundsAccessChain = 66,
    kOpPtrAccessChain = 67,
    kOpArrayLength = 68,
    kOpDecorate = 71,
    kOpCopyObject = 83,
    kOpTypeAccelerationStructure = 5341,
};
// In the older SPIR-V style a storage buffer has the Uniform storage class and this decoration on
// its struct; newer modules use the StorageBuffer class.
constexpr std::uint32_t kDecorationBufferBlock = 3;
constexpr std::uint32_t kDecorationBinding = 33;
constexpr std::uint32_t kDecorationDescriptorSet = 34;
constexpr std::uint32_t kStorageUniformConstant = 0;
constexpr std::uint32_t kStorageUniform = 2;
constexpr std::uint32_t kStoragePushConstant = 9;
constexpr std::uint32_t kStorageStorageBuffer = 12;
constexpr std::uint32_t kDimBuffer = 5;
constexpr std::uint32_t kDimSubpassData = 6;
// The magic number, version, generator, id bound and a reserved word come before the first
// instruction.
constexpr std::size_t kHeaderWords = 5;

struct Instruction {
    std::uint32_t opcode = 0;
    const std::uint32_t* operands = nullptr;  // the words after the opcode word
    std::size_t operandCount = 0;
    // A position past the end reads as 0, so a cut-off instruction cannot reach into the words
    // after it. SPIR-V never uses 0 as an id.
    std::uint32_t operand(std::size_t i) const { return i < operandCount ? operands[i] : 0; }
};

struct Declaration {
    std::uint32_t storageClass = 0;
    std::uint32_t pointerType = 0;
};

struct Module {
    std::unordered_map<std::uint32_t, Instruction> types;  // type and constant ids to their instructions
    // Sets and bindings are keyed by the variable's id, bufferBlocks by the struct type's id, as
    // the decorations sit on different targets.
    std::unordered_map<std::uint32_t, std::uint32_t> sets;
    std::unordered_map<std::uint32_t, std::uint32_t> bindings;
    std::unordered_set<std::uint32_t> bufferBlocks;
    std::vector<std::pair<std::uint32_t, Declaration>> variables;  // in declaration order
    std::unordered_set<std::uint32_t> usedIds;                     // ids a function reads a resource through
};

// The operand positions of the instructions through which a function reaches a resource variable.
void notePointerOperands(const Instruction& instruction, std::unordered_set<std::uint32_t>& used) {
    switch (instruction.opcode) {
        case kOpLoad:
        case kOpAccessChain:
        case kOpInBoundsAccessChain:
        case kOpPtrAccessChain:
        case kOpArrayLength:
        case kOpImageTexelPointer:
        case kOpCopyObject:
            // Result type and result id come first in these instructions, so the pointer is the
            // third operand. Ids of intermediate pointers are noted too, without effect, because
            // only ids of module-level variables are looked up later.
            used.insert(instruction.operand(2));
            break;
        case kOpStore:
            used.insert(instruction.operand(0));
            break;
        case kOpCopyMemory:
        case kOpCopyMemorySized:
            used.insert(instruction.operand(0));
            used.insert(instruction.operand(1));
            break;
        case kOpFunctionCall:
            // Arguments follow the result type, result id and callee. Each one is noted whatever
            // its type, so a resource handed to a function counts as used.
            for (std::size_t i = 3; i < instruction.operandCount; ++i) {
                used.insert(instruction.operands[i]);
            }
            break;
        default:
            break;
    }
}

void readInstruction(const Instruction& instruction, bool insideFunction, Module& module) {
    switch (instruction.opcode) {
        case kOpDecorate: {
            const std::uint32_t target = instruction.operand(0);
            const std::uint32_t decoration = instruction.operand(1);
            if (decoration == kDecorationDescriptorSet) {
                module.sets[target] = instruction.operand(2);
            } else if (decoration == kDecorationBinding) {
                module.bindings[target] = instruction.operand(2);
            } else if (decoration == kDecorationBufferBlock) {
                module.bufferBlocks.insert(target);
            }
            return;
        }
        case kOpTypeImage:
        case kOpTypeSampler:
        case kOpTypeSampledImage:
        case kOpTypeArray:
        case kOpTypeRuntimeArray:
        case kOpTypePointer:
        case kOpTypeAccelerationStructure:
            module.types[instruction.operand(0)] = instruction;
            return;
        case kOpConstant:
            module.types[instruction.operand(1)] = instruction;
            return;
        case kOpVariable:
            // The operands are pointer type, id and storage class. Variables inside a function are
            // skipped, as they are local memory and never descriptors.
            if (!insideFunction) {
                module.variables.push_back({instruction.operand(1), {instruction.operand(2), instruction.operand(0)}});
            }
            return;
        default:
            if (insideFunction) {
                notePointerOperands(instruction, module.usedIds);
            }
            return;
    }
}

// Null is an ordinary answer: structs, scalars and vectors are not recorded. The pointers stay
// valid because the map no longer changes once the walk is over.
const Instruction* findType(const Module& module, std::uint32_t id) {
    const auto found = module.types.find(id);
    return found != module.types.end() ? &found->second : nullptr;
}

std::optional<VkDescriptorType> opaqueDescriptorType(const Instruction& type, const Module& module) {
    switch (type.opcode) {
        case kOpTypeSampler:
            return VK_DESCRIPTOR_TYPE_SAMPLER;
        case kOpTypeAccelerationStructure:
            return VK_DESCRIPTOR_TYPE_ACCELERATION_STRUCTURE_KHR;
        case kOpTypeSampledImage: {
            const Instruction* image = findType(module, type.operand(1));
            if (image != nullptr && image->operand(2) == kDimBuffer) {
                return VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER;
            }
            return VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        }
        case kOpTypeImage: {
            const std::uint32_t dim = type.operand(2);
            // The seventh operand is 1 for an image used with a sampler and 2 for a storage image.
            // Subpass inputs carry 2 as well, so their dimension is tested before this flag
            // counts.
            const bool storage = type.operand(6) == 2;
            if (dim == kDimSubpassData) {
                return VK_DESCRIPTOR_TYPE_INPUT_ATTACHMENT;
            }
            if (dim == kDimBuffer) {
                return storage ? VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER : VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER;
            }
            return storage ? VK_DESCRIPTOR_TYPE_STORAGE_IMAGE : VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
        }
        default:
            return std::nullopt;
    }
}

// The resource behind one variable, or nothing for variables that are not descriptors.
std::optional<KstShaderResource> resourceOf(std::uint32_t id, const Declaration& declaration, const Module& module) {
    KstShaderResource resource;
    if (declaration.storageClass == kStoragePushConstant) {
        resource.pushConstant = true;
        return resource;
    }
    if (declaration.storageClass != kStorageUniformConstant && declaration.storageClass != kStorageUniform &&
        declaration.storageClass != kStorageStorageBuffer) {
        return std::nullopt;
    }
    const Instruction* pointer = findType(module, declaration.pointerType);
    if (pointer == nullptr || pointer->opcode != kOpTypePointer) {
        return std::nullopt;
    }
    std::uint32_t typeId = pointer->operand(2);
    const Instruction* type = findType(module, typeId);
    // Arrays of arrays are few levels deep; the bound keeps malformed words that name themselves from looping.
    for (int depth = 0; depth < 32 && type != nullptr &&
                        (type->opcode == kOpTypeArray || type->opcode == kOpTypeRuntimeArray);
         ++depth) {
        // Nested lengths multiply: an array of 4 arrays of 3 takes the count from 1 to 4 to 12. A
        // runtime-sized level sets it to 0, and later factors leave it there.
        if (type->opcode == kOpTypeRuntimeArray) {
            resource.count = 0;
        } else {
            const Instruction* length = findType(module, type->operand(2));
            resource.count *= length != nullptr ? length->operand(2) : 1;
        }
        // The id is kept next to the instruction because a block's struct has no entry in the
        // types, yet its id is needed to look up the BufferBlock decoration.
        typeId = type->operand(1);
        type = findType(module, typeId);
    }
    // For buffer blocks type is null here, so storage class and decoration decide before the null
    // test. The BufferBlock test must precede the plain Uniform one, or an older storage buffer
    // would pass for a uniform buffer.
    if (declaration.storageClass == kStorageStorageBuffer || module.bufferBlocks.count(typeId) != 0) {
        resource.type = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    } else if (declaration.storageClass == kStorageUniform) {
        resource.type = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    } else if (type == nullptr) {
        return std::nullopt;
    } else if (const std::optional<VkDescriptorType> opaque = opaqueDescriptorType(*type, module)) {
        resource.type = *opaque;
    } else {
        return std::nullopt;
    }
    const auto set = module.sets.find(id);
    const auto binding = module.bindings.find(id);
    resource.set = set != module.sets.end() ? set->second : 0;
    resource.binding = binding != module.bindings.end() ? binding->second : 0;
    return resource;
}

// Whether a layout binding of layoutType can serve what the shader reads as shaderType.
bool descriptorTypeServes(VkDescriptorType layoutType, VkDescriptorType shaderType) {
    if (layoutType == shaderType) {
        return true;
    }
    // The match runs one way: a combined image sampler in the layout can serve a separate sampler
    // or image, but a shader reading a combined one needs exactly that. Dynamic offsets belong to
    // the layout and the bind call and leave no trace in the SPIR-V.
    switch (shaderType) {
        case VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER:
            return layoutType == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC ||
                   layoutType == VK_DESCRIPTOR_TYPE_INLINE_UNIFORM_BLOCK;
        case VK_DESCRIPTOR_TYPE_STORAGE_BUFFER:
            return layoutType == VK_DESCRIPTOR_TYPE_STORAGE_BUFFER_DYNAMIC;
        case VK_DESCRIPTOR_TYPE_SAMPLER:
        case VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE:
            return layoutType == VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        default:
            return false;
    }
}

std::string typeName(VkDescriptorType type) { return vk::to_string(static_cast<vk::DescriptorType>(type)); }

// Returns the first reason the resource does not fit, or an empty string. The order matters: a
// push-constant block has no set or binding to test, and a binding must be found before its type,
// count and stages can be read.
std::string mismatchOf(const KstShaderResource& resource, VkShaderStageFlagBits stage,
                       const std::vector<VkDescriptorSetLayoutBinding>& bindings) {
    if (resource.pushConstant) {
        return "a push-constant block, for which the pipeline layout has no range";
    }
    const std::string where = "set " + std::to_string(resource.set) + ", binding " + std::to_string(resource.binding);
    if (resource.set != 0) {
        return where + ": the pipeline has descriptor set 0 only";
    }
    const auto declared = std::find_if(bindings.begin(), bindings.end(), [&](const VkDescriptorSetLayoutBinding& b) {
        return b.binding == resource.binding;
    });
    if (declared == bindings.end()) {
        return where + ": the shader reads a " + typeName(resource.type) + " the descriptor layout does not declare";
    }
    if (!descriptorTypeServes(declared->descriptorType, resource.type)) {
        return where + ": the shader reads a " + typeName(resource.type) + ", the descriptor layout declares a " +
               typeName(declared->descriptorType);
    }
    // A shader reading 3 descriptors fails against 2. A runtime-sized array has count 0 and fits a
    // binding with at least one descriptor, so the second test is what refuses a binding declared
    // with none.
    if (declared->descriptorCount < resource.count || declared->descriptorCount == 0) {
        return where + ": the shader reads " + std::to_string(resource.count) +
               " descriptors, the descriptor layout declares " + std::to_string(declared->descriptorCount);
    }
    if ((declared->stageFlags & stage) == 0) {
        return where + ": the descriptor layout does not make it visible to this stage";
    }
    return {};
}

}  // namespace

std::vector<KstShaderResource> kstReflectDescriptorInterface(const std::vector<std::uint32_t>& spirvWords) {
    Module module;
    bool insideFunction = false;
    std::size_t position = kHeaderWords;
    while (position < spirvWords.size()) {
        const std::uint32_t first = spirvWords[position];
        // The high half is the length in words, including this one, and the low half the opcode:
        // 0x0004003B is 4 words of opcode 59, a variable with 3 operands.
        const std::size_t wordCount = first >> 16;
        // A length of 0 would keep the loop on the same word for ever, and one past the end would
        // read outside the vector; both end the walk with what was gathered.
        if (wordCount == 0 || position + wordCount > spirvWords.size()) {
            break;
        }
        const Instruction instruction{first & 0xFFFFu, spirvWords.data() + position + 1, wordCount - 1};
        if (instruction.opcode == kOpFunction) {
            insideFunction = true;
        } else if (instruction.opcode == kOpFunctionEnd) {
            insideFunction = false;
        } else {
            readInstruction(instruction, insideFunction, module);
        }
        position += wordCount;
    }

    std::vector<KstShaderResource> resources;
    for (const auto& [id, declaration] : module.variables) {
        if (module.usedIds.count(id) == 0) {
            continue;
        }
        // Shader inputs and outputs are used variables too; resourceOf gives nothing for them.
        if (const std::optional<KstShaderResource> resource = resourceOf(id, declaration, module)) {
            resources.push_back(*resource);
        }
    }
    return resources;
}

std::vector<std::string> kstFindDescriptorMismatches(const std::vector<KstShaderResource>& resources,
                                                     VkShaderStageFlagBits stage,
                                                     const std::vector<VkDescriptorSetLayoutBinding>& bindings) {
    std::vector<std::string> mismatches;
    for (const KstShaderResource& resource : resources) {
        // Only the first mismatch of a resource is listed, so correcting one may bring up the
        // next.
        std::string mismatch = mismatchOf(resource, stage, bindings);
        if (!mismatch.empty()) {
            mismatches.push_back(std::move(mismatch));
        }
    }
    return mismatches;
}
