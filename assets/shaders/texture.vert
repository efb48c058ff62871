#version 450
// Scene objects, text and overlays. Stream 2 holds texture coordinates, except on coloured meshes,
// whose colour buffer is read here two floats at a time: colour values of 2 and above are packed
// colour codes (2 + (r * 4096 + g * 64 + b) / 262144, six bits per channel), written so that every
// vertex of a triangle reads its triangle's code; anything below 2 is a texture coordinate. The tree's
// plain colours are recognised by its block (see isTreeBlock).

layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec2 inTexCoord;

layout(set = 0, binding = 0, std140) uniform ObjectUniforms {
    vec4 color;
    mat4 modelMatrix;
    mat4 normalMatrix;
    mat4 viewProjectionMatrix;
    vec4 cameraPosition;
    vec4 materialCoefficients;  // ambient, diffuse, specular, shininess
    ivec4 switches;             // x: show normals, y: show texture coordinates, z: overlay flag
    float elapsedMilliseconds;
} object;

layout(location = 0) out vec3 worldPosition;
layout(location = 1) out vec3 worldNormal;
layout(location = 2) out vec2 texCoord;
layout(location = 3) out vec3 vertexColor;
layout(location = 4) out float colorCoded;

vec3 unpackColorCode(float code) {
    uint packed = uint(round((code - 2.0) * 262144.0));
    return vec3((packed >> 12u) & 63u, (packed >> 6u) & 63u, packed & 63u) / 63.0;
}

// The tree's colour stream cannot be read back per vertex (vertex v would see the colour of vertex 2v/3),
// so trees are coloured by height: the bare trunk below the first fork is bark, the crown above it leaves.
const vec3 barkColor = vec3(0.55, 0.27, 0.07);
const vec3 leafColor = vec3(0.0, 0.6, 0.0);

vec3 treeColor(vec3 modelPosition) {
    return mix(barkColor, leafColor, smoothstep(1.9, 2.3, modelPosition.y));
}

// Trees are the only scene objects drawn with a block that carries no time: their blocks are rebuilt
// from zero every frame, while every other scene object's block holds the milliseconds since the start.
bool isTreeBlock() {
    return object.elapsedMilliseconds == 0.0 && object.materialCoefficients.w == 2.0 && object.switches.z == 0;
}

void main() {
    vec4 world = object.modelMatrix * vec4(inPosition, 1.0);
    worldPosition = world.xyz;
    worldNormal = mat3(object.normalMatrix) * inNormal;
    texCoord = inTexCoord;
    if (isTreeBlock()) {
        colorCoded = 1.0;
        vertexColor = treeColor(inPosition);
    } else {
        colorCoded = inTexCoord.x >= 2.0 ? 1.0 : 0.0;
        vertexColor = colorCoded > 0.5 ? unpackColorCode(inTexCoord.x) : vec3(1.0);
    }
    gl_Position = object.viewProjectionMatrix * world;
    // An overlay sits a hair behind its own depth so that the words drawn on it at that depth still pass.
    if (object.switches.z == 1) {
        gl_Position.z += 0.0001 * gl_Position.w;
    }
}
