/*
 * Attitude conversions of the MAVLink C library: quaternion (w, x, y, z) to direction-cosine matrix and to
 * Euler angles (roll, pitch, yaw in radians), the latter through the matrix with the pitch of ±90° handled on
 * its own. Included where needed, after "MAVLinkLib.h".
 */
#pragma once

#include <math.h>


static inline void mavlink_quaternion_to_dcm(const float quaternion[4], float dcm[3][3])
{
    const float a = quaternion[0];
    const float b = quaternion[1];
    const float c = quaternion[2];
    const float d = quaternion[3];
    const float aSq = a * a;
    const float bSq = b * b;
    const float cSq = c * c;
    const float dSq = d * d;
    dcm[0][0] = aSq + bSq - cSq - dSq;
    dcm[0][1] = 2 * (b * c - a * d);
    dcm[0][2] = 2 * (a * c + b * d);
    dcm[1][0] = 2 * (b * c + a * d);
    dcm[1][1] = aSq - bSq + cSq - dSq;
    dcm[1][2] = 2 * (c * d - a * b);
    dcm[2][0] = 2 * (b * d - a * c);
    dcm[2][1] = 2 * (a * b + c * d);
    dcm[2][2] = aSq - bSq - cSq + dSq;
}

static inline void mavlink_dcm_to_euler(const float dcm[3][3], float *roll, float *pitch, float *yaw)
{
    const float halfPi = 1.57079632679489661923f;
    float phi = atan2f(dcm[2][1], dcm[2][2]);
    /* Rounding may carry the sine just past ±1. */
    float theta = asinf(fmaxf(-1.0f, fminf(1.0f, -dcm[2][0])));
    float psi = atan2f(dcm[1][0], dcm[0][0]);

    if (fabsf(theta - halfPi) < 1.0e-3f) {
        phi = 0.0f;
        psi = atan2f(dcm[1][2], dcm[0][2]);
    } else if (fabsf(theta + halfPi) < 1.0e-3f) {
        phi = 0.0f;
        psi = atan2f(-dcm[1][2], -dcm[0][2]);
    }

    *roll = phi;
    *pitch = theta;
    *yaw = psi;
}

static inline void mavlink_quaternion_to_euler(const float quaternion[4], float *roll, float *pitch, float *yaw)
{
    float dcm[3][3];
    mavlink_quaternion_to_dcm(quaternion, dcm);
    mavlink_dcm_to_euler(dcm, roll, pitch, yaw);
}
