#version 450
// Lit, textured or vertex-coloured surfaces; overlays (switches.z == 1) are shown unlit, with the
// picture's transparent parts taking the object colour. Texels with alpha below one half are cut
// out everywhere else, which is what turns sprite-font cells into letters.

layout(location = 0) in vec3 worldPosition;
layout(location = 1) in vec3 worldNormal;
layout(location = 2) in vec2 texCoord;
layout(location = 3) in vec3 vertexColor;
layout(location = 4) in float colorCoded;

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

vec3 phong(vec3 baseColor, vec3 normal, vec3 toLight, vec3 toEye, vec3 lightColor) {
    vec4 k = object.materialCoefficients;
    float diffuse = max(dot(normal, toLight), 0.0);
    float specular = diffuse > 0.0 ? pow(max(dot(reflect(-toLight, normal), toEye), 0.0), max(k.w, 1.0)) : 0.0;
    return lightColor * (baseColor * k.y * diffuse + k.z * specular);
}

vec3 litColor(vec3 baseColor) {
    vec3 normal = normalize(worldNormal);
    vec3 toEye = normalize(object.cameraPosition.xyz - worldPosition);

    vec3 lit = baseColor * object.materialCoefficients.x;
    lit += phong(baseColor, normal, normalize(-directionalLight.direction.xyz), toEye, directionalLight.color.rgb);

    vec3 toPoint = pointLight.position.xyz - worldPosition;
    float distance = length(toPoint);
    vec3 a = pointLight.attenuation.xyz;
    float falloff = 1.0 / max(a.x + a.y * distance + a.z * distance * distance, 0.0001);
    lit += falloff * phong(baseColor, normal, toPoint / max(distance, 0.0001), toEye, pointLight.color.rgb);
    return lit;
}

// No branch chooses the result, every value is computed and mixed: llvmpipe keeps allocating memory on
// every draw of a shader that branches on a uniform around its discard.
void main() {
    // Only the base level is ever sampled, so an explicit level costs nothing and needs no derivatives.
    vec4 texel = colorCoded > 0.5 ? vec4(vertexColor, 1.0) : textureLod(objectTexture, texCoord, 0.0);
    float overlay = float(object.switches.z == 1);
    float showNormals = float(object.switches.x == 1);
    float showTexcoords = float(object.switches.y == 1) * (1.0 - showNormals);
    float keepsEveryTexel = max(overlay, max(showNormals, showTexcoords));
    if (keepsEveryTexel < 0.5 && texel.a < 0.5) {
        discard;
    }

    vec3 surface = mix(litColor(texel.rgb * object.color.rgb), mix(object.color.rgb, texel.rgb, texel.a), overlay);
    vec3 color = mix(surface, normalize(worldNormal) * 0.5 + 0.5, showNormals);
    color = mix(color, vec3(fract(texCoord), 0.0), showTexcoords);
    fragColor = vec4(color, 1.0);
}
