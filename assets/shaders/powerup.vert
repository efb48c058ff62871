#version 450
// Power-ups: while switches.z is set they turn about their own vertical axis and bob above the field,
// both driven by elapsedMilliseconds.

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
    ivec4 switches;             // x: show normals, y: show texture coordinates, z: animate
    float elapsedMilliseconds;
} object;

layout(location = 0) out vec3 worldPosition;
layout(location = 1) out vec3 worldNormal;
layout(location = 2) out vec2 texCoord;

const float spinRadiansPerMillisecond = 0.0015;
const float bobRadiansPerMillisecond = 0.003;
const float bobHeight = 0.15;

void main() {
    float animate = object.switches.z == 1 ? 1.0 : 0.0;
    // Millisecond counts grow large, so the angles are wrapped before they reach the trigonometry.
    float spin = animate * mod(object.elapsedMilliseconds * spinRadiansPerMillisecond, 6.2831855);
    float bob = animate * bobHeight * sin(mod(object.elapsedMilliseconds * bobRadiansPerMillisecond, 6.2831855));

    float c = cos(spin);
    float s = sin(spin);
    mat3 turn = mat3(c, 0.0, -s, 0.0, 1.0, 0.0, s, 0.0, c);

    vec4 world = object.modelMatrix * vec4(turn * inPosition, 1.0);
    world.y += bob;
    worldPosition = world.xyz;
    worldNormal = mat3(object.normalMatrix) * (turn * inNormal);
    texCoord = inTexCoord;
    gl_Position = object.viewProjectionMatrix * world;
}
