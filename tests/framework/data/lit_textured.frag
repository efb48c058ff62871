#version 450
layout(set = 0, binding = 0) uniform ObjectBlock {
    mat4 model;
    mat4 view;
    mat4 projection;
    vec4 materialCoefficients;
    ivec4 switches;
} object;
layout(set = 0, binding = 1) uniform DirectionalLight {
    vec4 direction;
    vec4 color;
} sun;
layout(set = 0, binding = 2) uniform PointLight {
    vec4 position;
    vec4 color;
} lamp;
layout(set = 0, binding = 3) uniform sampler2D albedo;

layout(location = 0) in vec3 worldPosition;
layout(location = 1) in vec3 worldNormal;
layout(location = 2) in vec2 uv;
layout(location = 0) out vec4 color;

vec3 shade(vec3 toLight, vec3 lightColor, vec3 n, vec3 toEye) {
    float diffuse = max(dot(n, toLight), 0.0);
    float specular = pow(max(dot(reflect(-toLight, n), toEye), 0.0), object.materialCoefficients.w);
    return lightColor * (object.materialCoefficients.y * diffuse + object.materialCoefficients.z * specular);
}

void main() {
    if (object.switches.x == 1) {
        color = vec4(normalize(worldNormal) * 0.5 + 0.5, 1.0);
        return;
    }
    if (object.switches.y == 1) {
        color = vec4(uv, 0.0, 1.0);
        return;
    }
    vec3 n = normalize(worldNormal);
    vec3 eye = inverse(object.view)[3].xyz;
    vec3 toEye = normalize(eye - worldPosition);
    vec3 lit = vec3(object.materialCoefficients.x);
    lit += shade(normalize(-sun.direction.xyz), sun.color.rgb, n, toEye);
    vec3 toLamp = lamp.position.xyz - worldPosition;
    float attenuation = 1.0 / (1.0 + dot(toLamp, toLamp) * 0.01);
    lit += attenuation * shade(normalize(toLamp), lamp.color.rgb, n, toEye);
    vec4 texel = texture(albedo, uv);
    color = vec4(texel.rgb * lit, texel.a);
}
