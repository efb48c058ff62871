// Buffers and images that own exactly one memory allocation each, recorded in the framework's registries.
#include "framework_state.h"
#include "memory_internal.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Creates buffers and images together with the memory bound to them, and keeps that memory in
// kstState.bufferRegistry or kstState.imageRegistry, keyed by the raw handle the caller receives.
// Creation holds resource and allocation in unique handles, picks a memory type through
// kstSelectMemoryType, binds the two, then hands out the handle and moves the memory into the
// registry. Copying finds the memory through the buffer's entry. Destruction takes the entry out
// and notes the handle in a destroyed set, from which creation removes it again.
// kstAllocateDeviceMemory stands apart: it returns raw memory that it records nowhere.
std::string requirementsText(const VkMemoryRequirements& requirements) {
    return "requirements[" + std::to_string(requirements.alignment) + ", " +
           std::to_string(requirements.memoryTypeBits) + ", " + std::to_string(requirements.size) + "]";
}

// The size serves the error text alone; the choice rests on the type bits in the requirements and
// on the property flags.
std::uint32_t memoryTypeForBuffer(VkDeviceSize size, const VkMemoryRequirements& requirements,
                                  VkMemoryPropertyFlags properties) {
    VkPhysicalDeviceMemoryProperties memoryProperties;
    vkGetPhysicalDeviceMemoryProperties(kstState.physicalDevice, &memoryProperties);
    const std::optional<std::uint32_t> type =
        kstSelectMemoryType(memoryProperties, requirements.memoryTypeBits, properties);
    if (!type) {
        KST_ERROR("ERROR: Couldn't find suitable memory of size[" + std::to_string(size) + "] and " +
                  requirementsText(requirements));
    }
    // Valid only when a type was found, so KST_ERROR must not return from the failed check above.
    return *type;
}

// Takes the physical device as a parameter because one public overload lets the caller supply it,
// unlike memoryTypeForBuffer, which reads kstState.
std::uint32_t memoryTypeForImage(vk::PhysicalDevice physicalDevice, const VkMemoryRequirements& requirements) {
    VkPhysicalDeviceMemoryProperties memoryProperties;
    vkGetPhysicalDeviceMemoryProperties(physicalDevice, &memoryProperties);
    const std::optional<std::uint32_t> type = kstSelectMemoryType(memoryProperties, requirements.memoryTypeBits,
                                                                  VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    if (!type) {
        KST_ERROR("ERROR: Couldn't find suitable memory for image, " + requirementsText(requirements));
    }
    return *type;
}

VkImage createImageWithBackingMemory(vk::PhysicalDevice physicalDevice, vk::Device device, std::uint32_t width,
                                     std::uint32_t height, VkFormat format, VkImageUsageFlags usage,
                                     std::uint32_t arrayLayers, VkImageCreateFlags createFlags) {
    // The image starts in an undefined layout, so it needs a layout transition before its first
    // real use, and its contents are undefined until written.
    const vk::ImageCreateInfo createInfo(
        vk::ImageCreateFlags(createFlags), vk::ImageType::e2D, static_cast<vk::Format>(format),
        vk::Extent3D(width, height, 1), kstMipLevelCountFor(width, height, usage), arrayLayers,
        vk::SampleCountFlagBits::e1, vk::ImageTiling::eOptimal, vk::ImageUsageFlags(usage),
        vk::SharingMode::eExclusive, {}, vk::ImageLayout::eUndefined);
    // Declared before the image, so that a failed bind destroys the image before freeing its memory.
    vk::UniqueDeviceMemory memory;
    vk::UniqueImage image(device.createImage(createInfo),
                          vk::ObjectDestroy<vk::Device, VULKAN_HPP_DEFAULT_DISPATCHER_TYPE>(device));
    const VkMemoryRequirements requirements = device.getImageMemoryRequirements(*image);
    // The memory type depends on the finished image's requirements, so the allocation can't come
    // before createImage.
    memory = device.allocateMemoryUnique(
        vk::MemoryAllocateInfo(requirements.size, memoryTypeForImage(physicalDevice, requirements)));
    device.bindImageMemory(*image, *memory, 0);
    // Up to here an exception cleans up both objects. From here the caller holds the image as a
    // raw handle, while the registry owns the memory alone.
    const VkImage handle = image.release();
    // Vulkan may give a new image the handle value of a destroyed one. If the value stayed in the
    // set, a later destroy would take this image for one already gone and skip it.
    kstState.destroyedImages.erase(handle);
    kstState.imageRegistry[handle] = KstBackingMemory{std::move(memory), requirements.size};
    return handle;
}

}  // namespace

// Returns the matching type whose heap is largest, or nothing when none matches. On equal heaps
// the lower index wins, since a later type must be strictly larger: with matches on heaps of 256
// MB, 8 GB and 8 GB, the second is chosen.
std::optional<std::uint32_t> kstSelectMemoryType(const VkPhysicalDeviceMemoryProperties& properties,
                                                 std::uint32_t memoryTypeBits, VkMemoryPropertyFlags requiredFlags) {
    std::optional<std::uint32_t> chosen;
    VkDeviceSize chosenHeapSize = 0;
    // The bound of 32 keeps the shift below within the width of memoryTypeBits.
    for (std::uint32_t i = 0; i < properties.memoryTypeCount && i < 32; ++i) {
        const VkMemoryType& type = properties.memoryTypes[i];
        // Bit i of memoryTypeBits says whether the resource may live in type i: 0b0110 admits
        // types 1 and 2. The type must also have all required flags, though it may have more:
        // flags 7 satisfy a required 6, flags 2 don't.
        if ((memoryTypeBits & (1u << i)) == 0 || (type.propertyFlags & requiredFlags) != requiredFlags) {
            continue;
        }
        const VkDeviceSize heapSize = properties.memoryHeaps[type.heapIndex].size;
        // Testing chosen first lets the first match through even if its heap reports size 0.
        if (!chosen || heapSize > chosenHeapSize) {
            chosen = i;
            chosenHeapSize = heapSize;
        }
    }
    return chosen;
}

std::uint32_t kstMipLevelCountFor(std::uint32_t width, std::uint32_t height, VkImageUsageFlags usage) {
    constexpr VkImageUsageFlags kReadAsTexture = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT |
                                                 VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_STORAGE_BIT;
    // A depth attachment with no other usage gets one level; adding the sampled bit gives it the
    // full chain. A colour attachment gets the full chain even when no read bit is set.
    if ((usage & VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT) != 0 && (usage & kReadAsTexture) == 0) {
        return 1;
    }
    return kstFullMipLevelCount(width, height);
}

// The caller owns the returned memory and must free it, as no registry entry is made.
VkDeviceMemory kstAllocateDeviceMemory(VkDeviceSize size, const VkMemoryRequirements& requirements,
                                       VkMemoryPropertyFlags properties) {
    // The driver may need more than was asked for, for example 256 bytes for a request of 100, so
    // the larger of the two is allocated.
    const VkMemoryAllocateInfo allocateInfo{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO, nullptr,
                                            std::max(size, requirements.size),
                                            memoryTypeForBuffer(size, requirements, properties)};
    VkDeviceMemory memory = VK_NULL_HANDLE;
    const VkResult result = vkAllocateMemory(kstState.device, &allocateInfo, nullptr, &memory);
    if (result != VK_SUCCESS) {
        KST_ERROR("Error allocating memory of size [" + std::to_string(size) + "] and " +
                  requirementsText(requirements) + "\n    Error Code: " + kstResultToString(result));
    }
    return memory;
}

// The buffer can be filled through kstCopyDataIntoHostCoherentBuffer until it is destroyed; its
// memory is freed with its registry entry.
VkBuffer kstCreateHostCoherentBufferWithBackingMemory(VkDeviceSize size, VkBufferUsageFlags usage) {
    kstRequireInitialized();
    const vk::Device device = kstState.device;
    // Declared before the buffer, so that a failed bind destroys the buffer before freeing its memory.
    vk::UniqueDeviceMemory memory;
    vk::UniqueBuffer buffer(
        device.createBuffer(vk::BufferCreateInfo({}, size, vk::BufferUsageFlags(usage), vk::SharingMode::eExclusive)),
        vk::ObjectDestroy<vk::Device, VULKAN_HPP_DEFAULT_DISPATCHER_TYPE>(device));
    const VkMemoryRequirements requirements = device.getBufferMemoryRequirements(*buffer);
    const std::uint32_t memoryType = memoryTypeForBuffer(
        size, requirements, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    memory = device.allocateMemoryUnique(vk::MemoryAllocateInfo(std::max(size, requirements.size), memoryType));
    device.bindBufferMemory(*buffer, *memory, 0);
    const VkBuffer handle = buffer.release();
    kstState.destroyedBuffers.erase(handle);
    // Records the requested size, not the allocated one, so copies are checked against the
    // buffer's own end even where the allocation is longer.
    kstState.bufferRegistry[handle] = KstBackingMemory{std::move(memory), size};
    return handle;
}

// The data is written through a mapping, not by a transfer command; the added usage bit also lets
// later transfer commands write to the buffer. At least size bytes must be readable at data.
VkBuffer kstCreateHostCoherentBufferFromData(const void* data, VkDeviceSize size, VkBufferUsageFlags usage) {
    const VkBuffer buffer = kstCreateHostCoherentBufferWithBackingMemory(size, usage | VK_BUFFER_USAGE_TRANSFER_DST_BIT);
    kstCopyDataIntoHostCoherentBuffer(buffer, 0, data, static_cast<size_t>(size));
    return buffer;
}

// Does not wait for the device, so the caller must make sure that no submitted work still uses the
// range being overwritten. The memory must not be mapped already, because Vulkan forbids mapping
// it twice.
void kstCopyDataIntoHostCoherentBuffer(VkBuffer buffer, VkDeviceSize offset, const void* data, size_t size) {
    kstRequireInitialized();
    if (buffer == VK_NULL_HANDLE) {
        KST_ERROR("Invalid buffer handle passed to kstCopyDataIntoHostCoherentBuffer(...)");
    }
    const auto entry = kstState.bufferRegistry.find(buffer);
    if (entry == kstState.bufferRegistry.end()) {
        KST_ERROR("Couldn't find backing memory for the given VkBuffer => Can't copy data. Have you created the "
                  "buffer via kstCreateHostCoherentBufferWithBackingMemory(...)?");
    }
    // Writing past the buffer would run beyond the mapped memory.
    const VkDeviceSize bufferSize = entry->second.resourceSize;
    // Comparing with the remaining space avoids computing offset + size, which could wrap around.
    // For a buffer of 100 bytes and offset 60, a size of 40 passes and 41 fails. The first test
    // keeps the subtraction from going below zero.
    if (offset > bufferSize || size > bufferSize - offset) {
        KST_ERROR("Can't copy " + std::to_string(size) + " bytes to offset " + std::to_string(offset) +
                  " of a buffer of " + std::to_string(bufferSize) +
                  " bytes passed to kstCopyDataIntoHostCoherentBuffer(...)");
    }
    const vk::DeviceMemory memory = *entry->second.memory;
    // The buffer is bound at memory offset 0, so buffer offsets are also offsets into this
    // mapping. Offset 16 and size 48 map 64 bytes and write the last 48. The check above keeps the
    // sum from overflowing.
    void* mapped = kstState.device.mapMemory(memory, 0, offset + size);
    std::memcpy(static_cast<char*>(mapped) + offset, data, size);
    // The memory is host-coherent, so the write needs no flush.
    kstState.device.unmapMemory(memory);
}

void kstCopyDataIntoHostCoherentBuffer(VkBuffer buffer, const void* data, size_t size) {
    kstCopyDataIntoHostCoherentBuffer(buffer, 0, data, size);
}

// The device must have finished with the buffer, since nothing here waits for it.
void kstDestroyHostCoherentBufferAndItsBackingMemory(VkBuffer buffer) {
    kstRequireInitialized(kAlreadyDestroyedMessage);
    if (buffer == VK_NULL_HANDLE) {
        KST_ERROR("Invalid buffer handle passed to kstDestroyHostCoherentBufferAndItsBackingMemory(...)");
    }
    // The memory leaves the registry first but is freed only after the buffer that is bound to it is gone.
    const auto backing = kstState.bufferRegistry.extract(buffer);
    // A missing entry only warns, and control goes on to the destroyed set, which decides whether
    // the handle still gets destroyed.
    if (backing.empty()) {
        KST_WARNING("VkDeviceMemory for the given VkBuffer not found. Are you sure that you have created this buffer "
                    "with kstCreateHostCoherentBufferWithBackingMemory(...)? Are you sure that you haven't already "
                    "destroyed this VkBuffer?");
    }
    // Buffers made by other means are destroyed too; only a second destroy of the same handle is skipped.
    if (kstState.destroyedBuffers.insert(buffer).second) {
        kstState.device.destroyBuffer(buffer);
    }
}

// Makes a single-layer image on the given device without checking that the framework is
// initialized. kstDestroyImageAndItsBackingMemory destroys through kstState.device, so an image
// meant for it must come from that same device.
VkImage kstCreateDeviceLocalImageWithBackingMemory(VkPhysicalDevice physicalDevice, VkDevice device, uint32_t width,
                                                   uint32_t height, VkFormat format, VkImageUsageFlags usage) {
    return createImageWithBackingMemory(physicalDevice, device, width, height, format, usage, 1, 0);
}

// Layers and flags go straight into the create info: a cube map, for instance, takes 6 layers,
// equal width and height, and the cube-compatible flag.
VkImage kstCreateDeviceLocalImageWithBackingMemory(uint32_t width, uint32_t height, VkFormat format,
                                                   VkImageUsageFlags usage, uint32_t arrayLayers,
                                                   VkImageCreateFlags createFlags) {
    kstRequireInitialized();
    return createImageWithBackingMemory(kstState.physicalDevice, kstState.device, width, height, format, usage,
                                        arrayLayers, createFlags);
}

// As with buffers, pending work must have finished with the image before this call.
void kstDestroyImageAndItsBackingMemory(VkImage image) {
    kstRequireInitialized(kAlreadyDestroyedMessage);
    if (image == VK_NULL_HANDLE) {
        KST_ERROR("Invalid image handle passed to kstDestroyImageAndItsBackingMemory(...)");
    }
    // The memory leaves the registry first but is freed only after the image that is bound to it is gone.
    const auto backing = kstState.imageRegistry.extract(image);
    if (backing.empty()) {
        KST_WARNING("VkDeviceMemory for the given VkImage not found. Are you sure that you have created this buffer "
                    "with kstCreateDeviceLocalImageWithBackingMemory(...)? Are you sure that you haven't already "
                    "destroyed this VkImage?");
    }
    // Images made by other means are destroyed too; only a second destroy of the same handle is skipped.
    if (kstState.destroyedImages.insert(image).second) {
        kstState.device.destroyImage(image);
    }
}
