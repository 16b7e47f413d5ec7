VARYING vec2 texcoord;

// The map tiles with their saturation raised.
void MAIN()
{
    const vec3 luminance = vec3(0.2125, 0.7154, 0.0721);
    vec3 colour = texture(someTextureMap, texcoord).rgb;
    vec3 intensity = vec3(dot(colour, luminance));
    FRAGCOLOR = vec4(mix(intensity, colour, 1.5), 1.0);
}
