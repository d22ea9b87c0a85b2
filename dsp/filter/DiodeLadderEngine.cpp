/*
 * Models four coupled ladder stages as one linear state update wrapped around a single saturation.
 * The coefficient side inverts the implicit trapezoidal system once per update and solves the
 * global feedback algebraically, so the sample loop needs only multiply-adds: feedback sum,
 * saturation, output, then new states. The 47 coefficients are a matrix and several vectors packed
 * at fixed offsets, which writer and loop must index alike.
 */
#include "dsp/filter/DiodeLadderEngine.h"

#include <cmath>

namespace orrery::dsp::detail {

namespace {

// Inverse of the tridiagonal I - hT, T = [[-2, 2, 0, 0], [1, -2, 1, 0], [0, 1, -2, 1], [0, 0, 1, -2]],
// by forward elimination (the matrix is diagonally dominant, no pivoting needed).
void invertLadderMatrix(float h, float inv[4][4]) noexcept
{
    // The left half holds the matrix and the right half the identity; reducing the left to the
    // identity leaves the inverse on the right.
    float m[4][8] = {};
    for (int i = 0; i < 4; ++i) {
        m[i][i] = 1.0f + 2.0f * h;
        m[i][4 + i] = 1.0f;
    }
    m[0][1] = -2.0f * h;
    m[1][0] = m[1][2] = -h;
    m[2][1] = m[2][3] = -h;
    m[3][2] = -h;
    for (int p = 0; p < 4; ++p) {
        const float pivot = 1.0f / m[p][p];
        for (int c = 0; c < 8; ++c)
            m[p][c] *= pivot;
        for (int r = 0; r < 4; ++r) {
            if (r == p || m[r][p] == 0.0f)
                continue;
            const float f = m[r][p];
            for (int c = 0; c < 8; ++c)
                m[r][c] -= f * m[p][c];
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            inv[i][j] = m[i][4 + j];
}

} // namespace

void fillDiode(FilterCore& core, const Ctx& ctx) noexcept
{
    const float r = ctx.resonance;
    const float v = ctx.variant;
    const float K = 17.68f * std::pow(r, 1.4f);
    // K tops out at 17.68. The clamp keeps i + 1 at 18 or below, so interpolation stays off the
    // table's closing zero, as t is a divisor below. At resonance 0.5, K is about 6.70, giving i =
    // 6 and t of about 1.224.
    const float x = clampSafe(K, 0.0f, 17.999f);
    const int i = static_cast<int>(x);
    const float t = kDiodeTarget[i] + (kDiodeTarget[i + 1] - kDiodeTarget[i]) * (x - static_cast<float>(i));
    const float g = warpGain(ctx.cutoff * 1.4142135f / t, ctx.sampleRate);
    const float h = 0.7490637f * g;

    driveGains(core, ctx.drive, 24.0f, 0.15f, 0.0f);
    // The ladder has unit gain at DC, so feedback cuts it to 1 / (1 + K) for small signals. The
    // exponents 0.7 and 0.3 add up to 1, so the two gains together restore that loss, split across
    // the saturation.
    const float in0 = std::pow(1.0f + K, 0.7f) * core.driveIn;
    const float out0 = std::pow(1.0f + K, 0.3f) * core.driveOut;

    float inv[4][4];
    invertLadderMatrix(h, inv);
    const float* P = inv[3];
    const float beta = 2.0f * h * inv[3][0]; // response of stage 4 to u: row 4 of the inverse times h b
    // Stage 4 depends on u in the same sample. Treating the saturation as linear, u = in - K (P x
    // + beta u) is solved for u by this factor.
    const float loop = 1.0f / (1.0f + K * beta);

    // Layout: 0 to 24 the 5 x 5 state matrix by rows, 25 to 29 input to states, 30 to 34 states to
    // output, 35 input to output, 36 to 40 feedback, 41 input gain, 42 to 46 saturation.
    float* c = core.target;
    for (int row = 0; row < 4; ++row) {
        // Trapezoidal states advance by 2 (I - hT)^-1 - I, hence the 1 taken off the diagonal.
        for (int col = 0; col < 4; ++col)
            c[row * 5 + col] = 2.0f * inv[row][col] - (row == col ? 1.0f : 0.0f);
        c[row * 5 + 4] = 0.0f;
    }
    for (int col = 0; col < 5; ++col)
        c[20 + col] = col == 4 ? 1.0f : 0.0f;
    for (int row = 0; row < 4; ++row) {
        c[25 + row] = 4.0f * h * inv[row][0]; // 2 (I - hT)^-1 h b with b = (2, 0, 0, 0)
        c[30 + row] = out0 * P[row];
        c[36 + row] = -K * P[row] * loop;
    }
    c[29] = 0.0f;
    c[34] = 0.0f;
    c[35] = out0 * beta;
    c[40] = K * loop;
    c[41] = in0 * loop;
    writeSat(core, c + 42, 0.7f, 0.05f + 0.35f * v, 0.15f + 0.6f * v);
}

void computeDiodeLadder(const Ctx& ctx) noexcept { fillDiode(*ctx.core, ctx); }

namespace {

// The fifth (held) state slot stays 0 by construction, so the loop runs the four live states.
template <bool Hard>
void runDiode(FilterCore& core, float* left, float* right, int n) noexcept
{
    Ramp<47> k;
    k.load(core);
    float* io[2] = { left, right };
    float s[2][4];
    for (int ch = 0; ch < 2; ++ch)
        for (int j = 0; j < 4; ++j)
            s[ch][j] = core.state[ch][j];
    for (int i = 0; i < n; ++i) {
        k.advance();
        const float* sat = k.c + 42;
        for (int ch = 0; ch < 2; ++ch) {
            float* x = s[ch];
            const float fs = k[36] * x[0] + k[37] * x[1] + k[38] * x[2] + k[39] * x[3];
            const float u = saturate<Hard>(fs + k[41] * io[ch][i], sat);
            // The output uses the states from before this sample's update, so it has to come
            // first.
            io[ch][i] = k[30] * x[0] + k[31] * x[1] + k[32] * x[2] + k[33] * x[3] + k[35] * u;
            // Each row reads the old values of the four states, so results wait here until the
            // rows are done.
            float next[4];
            for (int r = 0; r < 4; ++r)
                next[r] = k[r * 5] * x[0] + k[r * 5 + 1] * x[1] + k[r * 5 + 2] * x[2] + k[r * 5 + 3] * x[3] + k[25 + r] * u;
            for (int r = 0; r < 4; ++r)
                x[r] = next[r];
        }
    }
    for (int ch = 0; ch < 2; ++ch) {
        for (int j = 0; j < 4; ++j)
            core.state[ch][j] = limitState(s[ch][j]);
        core.state[ch][4] = limitState(core.state[ch][4]);
    }
}

} // namespace

void processDiodeLadder(FilterCore& core, float* left, float* right, int n, bool hard) noexcept
{
    hard ? runDiode<true>(core, left, right, n) : runDiode<false>(core, left, right, n);
}

} // namespace orrery::dsp::detail
