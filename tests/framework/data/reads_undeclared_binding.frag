#version 450
// Compiles, but reads a uniform block at binding 7, which no pipeline of the tests declares.
layout(set = 0, binding = 7) uniform Tint {
    vec4 color;
} tint;

layout(location = 0) out vec4 color;

void main() {
    color = tint.color;
}
