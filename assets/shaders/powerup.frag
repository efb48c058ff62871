#version 450
// Power-ups: the texture tinted by the object colour and lit, with a slow glow pulse while
// switches.z is set so that they stand out on the grass.

layout(location = 0) in vec3 worldPosition;
layout(location = 1) in vec3 worldNormal;
layout(location = 2) in vec2 texCoord;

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

layout(set = 0, binding = 1, std140) uniform DirectionalLightUniforms {
    vec4 color;
    vec4 direction;  // the way the light travels
} directionalLight;

layout(set = 0, binding = 2, std140) uniform PointLightUniforms {
    vec4 color;
    vec4 position;
    vec4 attenuation;  // constant, linear, quadratic
} pointLight;

layout(set = 0, binding = 3) uniform sampler2D objectTexture;

layout(location = 0) out vec4 fragColor;

const float pulseRadiansPerMillisecond = 0.004;

vec3 phong(vec3 baseColor, vec3 normal, vec3 toLight, vec3 toEye, vec3 lightColor) {
    vec4 k = object.materialCoefficients;
    float diffuse = max(dot(normal, toLight), 0.0);
    float specular = diffuse > 0.0 ? pow(max(dot(reflect(-toLight, normal), toEye), 0.0), max(k.w, 1.0)) : 0.0;
    return lightColor * (baseColor * k.y * diffuse + k.z * specular);
}

// No branch chooses the result, every value is computed and mixed: llvmpipe keeps allocating memory on
// every draw of a fragment shader that leaves early from inside a branch.
void main() {
    // Only the base level is ever sampled, so an explicit level costs nothing and needs no derivatives.
    vec3 baseColor = textureLod(objectTexture, texCoord, 0.0).rgb * object.color.rgb;
    vec3 normal = normalize(worldNormal);
    vec3 toEye = normalize(object.cameraPosition.xyz - worldPosition);

    vec3 lit = baseColor * object.materialCoefficients.x;
    lit += phong(baseColor, normal, normalize(-directionalLight.direction.xyz), toEye, directionalLight.color.rgb);

    vec3 toPoint = pointLight.position.xyz - worldPosition;
    float distance = length(toPoint);
    vec3 a = pointLight.attenuation.xyz;
    float falloff = 1.0 / max(a.x + a.y * distance + a.z * distance * distance, 0.0001);
    lit += falloff * phong(baseColor, normal, toPoint / max(distance, 0.0001), toEye, pointLight.color.rgb);

    float glow = float(object.switches.z == 1);
    float pulse = 0.5 + 0.5 * sin(mod(object.elapsedMilliseconds * pulseRadiansPerMillisecond, 6.2831855));
    // The rim glows more than the centre, which reads as a halo at a distance.
    float rim = 1.0 - max(dot(normal, toEye), 0.0);
    lit += glow * object.color.rgb * (0.15 + 0.25 * pulse) * (0.4 + 0.6 * rim);

    float showNormals = float(object.switches.x == 1);
    float showTexcoords = float(object.switches.y == 1) * (1.0 - showNormals);
    vec3 color = mix(lit, normal * 0.5 + 0.5, showNormals);
    color = mix(color, vec3(fract(texCoord), 0.0), showTexcoords);
    fragColor = vec4(color, 1.0);
}
