// Full-screen pass over the finished frame: applies the player's gamma setting.
// "texture" is the frame (bound to the texture being drawn), "gamma" the "graphics.gamma" setting (1.0 = unchanged).
#version 110

uniform sampler2D texture;
uniform float gamma;

void main()
{
    vec4 colour = texture2D(texture, gl_TexCoord[0].xy) * gl_Color;
    // an unset uniform reads 0: treat it as no correction
    float g = gamma > 0.0 ? gamma : 1.0;
    gl_FragColor = vec4(pow(colour.rgb, vec3(1.0 / g)), colour.a);
}
