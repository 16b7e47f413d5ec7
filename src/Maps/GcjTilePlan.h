#pragma once

// The 2 x 2 block of GCJ-02 provider tiles that covers one WGS-84 tile, and where that tile lies in the block's
// 512 x 512 canvas. Invalid when no such block exists: then the tile itself is fetched.
struct GcjTilePlan
{
    bool valid = false;
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    int offsetX = 0;
    int offsetY = 0;
    int width = 256;
    int height = 256;
};
