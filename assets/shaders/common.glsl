// Shared by the scene's fragment shaders: fog, light and the final brightness.
uniform vec3 u_CameraPos;
uniform vec3 u_FogColor;
uniform vec2 u_FogRange;  // start, end; end <= start turns fog off
uniform vec3 u_LightDir;  // toward the key light, normalised
uniform float u_Brightness;
uniform float u_Time;

float FogAmount(vec3 worldPos) {
    if (u_FogRange.y <= u_FogRange.x) {
        return 0.0;
    }
    float d = distance(worldPos, u_CameraPos);
    float f = clamp((d - u_FogRange.x) / (u_FogRange.y - u_FogRange.x), 0.0, 1.0);
    return f * f * (3.0 - 2.0 * f);
}

vec3 ApplyFog(vec3 colour, vec3 worldPos) {
    return mix(colour, u_FogColor, FogAmount(worldPos));
}

// Soft key light wrapped round the shadow side, a cool fill from below and a rim that
// makes silhouettes glow a little.
vec3 SoftLight(vec3 albedo, vec3 normal, vec3 viewDir, float rimStrength) {
    vec3 n = normalize(normal);
    float wrap = clamp((dot(n, u_LightDir) + 0.45) / 1.45, 0.0, 1.0);
    float fill = clamp(-n.y * 0.5 + 0.5, 0.0, 1.0) * 0.18;
    float rimBase = 1.0 - clamp(dot(n, -viewDir), 0.0, 1.0);
    float rim = rimBase * rimBase * rimBase * rimStrength;
    return albedo * (0.32 + 0.68 * wrap + fill) + albedo * rim + vec3(rim * 0.15);
}

float Specular(vec3 normal, vec3 viewDir, float power) {
    vec3 h = normalize(u_LightDir - viewDir);
    return pow(clamp(dot(normalize(normal), h), 0.0, 1.0), power);
}

vec4 Finish(vec3 colour, float alpha) {
    return vec4(colour * u_Brightness, alpha);
}
