#version 450
// A typical scene shader pair: three vertex streams, the object block, two light blocks and a texture.
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 textureCoordinate;

layout(set = 0, binding = 0) uniform ObjectBlock {
    mat4 model;
    mat4 view;
    mat4 projection;
    vec4 materialCoefficients;
    ivec4 switches;
} object;

layout(location = 0) out vec3 worldPosition;
layout(location = 1) out vec3 worldNormal;
layout(location = 2) out vec2 uv;

void main() {
    vec4 world = object.model * vec4(position, 1.0);
    worldPosition = world.xyz;
    worldNormal = normalize(transpose(inverse(mat3(object.model))) * normal);
    uv = textureCoordinate;
    gl_Position = object.projection * object.view * world;
}
