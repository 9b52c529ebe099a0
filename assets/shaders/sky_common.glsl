// Shared by the sky shaders. Directions come from sky.vert; "up" is world +y. The view
// looks down the pipe, so a sky is mostly seen near its horizon: heights are stretched so
// the screen's top reaches well into the upper colour.
uniform float u_Time;
uniform float u_Brightness;

in vec3 v_Dir;
in vec2 v_Screen;
out vec4 o_Colour;

float SkyHeight(vec3 dir) {
    return clamp(normalize(dir).y * 1.8, -1.0, 1.0);
}

float Hash(vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

// Half a colour step of noise hides banding in slow gradients.
vec3 Dither(vec3 colour) {
    return colour + (Hash(gl_FragCoord.xy) - 0.5) / 255.0;
}

vec4 FinishSky(vec3 colour) {
    return vec4(Dither(colour) * u_Brightness, 1.0);
}
