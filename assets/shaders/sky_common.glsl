// Shared by the sky shaders. Directions come from sky.vert; "up" is world +y. The view
// looks down the pipe, so a sky is mostly seen near its horizon: heights are stretched so
// the screen's top reaches well into the upper colour.
//
// The sky covers every pixel it is drawn on, so its shaders keep to cheap arithmetic:
// hashes without trigonometry, small whole powers by multiplication.
uniform float u_Time;
uniform float u_Brightness;

in vec3 v_Dir;
in vec2 v_Screen;
out vec4 o_Colour;

// Of a normalised direction.
float SkyHeight(vec3 dir) {
    return clamp(dir.y * 1.8, -1.0, 1.0);
}

// Four independent values in 0..1 for a cell of a grid (arithmetic only).
vec4 Hash4(vec2 p) {
    vec4 q = fract(p.xyxy * vec4(0.1031, 0.1030, 0.0973, 0.1099));
    q += dot(q, q.wzxy + 33.33);
    return fract((q.xxyz + q.yzzw) * q.zywx);
}

// Half a colour step of noise hides banding in slow gradients.
vec3 Dither(vec3 colour) {
    float noise = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    return colour + (noise - 0.5) / 255.0;
}

vec4 FinishSky(vec3 colour) {
    return vec4(Dither(colour) * u_Brightness, 1.0);
}

// sin(x) to within about 0.001, for slow decorative waves (a refined parabola).
float FastSin(float x) {
    float u = fract(x * 0.15915494 + 0.5) * 2.0 - 1.0;
    float y = 4.0 * u * (1.0 - abs(u));
    return 0.225 * (y * abs(y) - y) + y;
}
