#include "dsp/OneKnobFilter.h"

#include <algorithm>
#include <cmath>

namespace kesmo
{

namespace
{
    /** The low-pass resonance while the cutoff rests on its floor. */
    const double floorResonance = std::pow ((1.0 - 0.0111) * 0.85, 0.3);
} // namespace

// Well inside the clamps of the mapping the powers cannot change the result, so they are left out there:
// (t^0.2 x 0.8)^0.2 is above 0.854 for t > 0.06, t^4 above 0.992 for t > 0.998 and t^3 below 0.008 for
// t < 0.2. A knob on the move then costs one pow per frame on the high-pass side instead of three.
FilterMapping mapFilterKnob (double position, double sampleRate) noexcept
{
    FilterMapping m;
    m.position = position;
    m.sampleRate = sampleRate;

    if (position > 0.51)
    {
        m.side = FilterMapping::Side::highPass;
        m.t = (position - 0.51) / 0.49;
        m.q = m.t > 0.06 ? 0.85 : std::min (0.85, std::pow (std::pow (m.t, 0.2) * 0.8, 0.2));
        m.cutoff = (m.t > 0.998 ? 0.99 : std::min (0.99, std::pow (m.t, 4.0))) * 24000.0;
    }
    else if (position < 0.49)
    {
        m.side = FilterMapping::Side::lowPass;
        m.t = position / 0.49;
        const auto c = m.t < 0.2 ? 0.0111 : std::max (0.0111, std::pow (m.t, 3.0));
        m.q = c == 0.0111 ? floorResonance : std::pow ((1.0 - c) * 0.85, 0.3);
        m.cutoff = c * 24000.0;
    }
    else
    {
        return m;
    }

    m.f = resonantF (m.cutoff, sampleRate);
    m.feedback = resonantFeedback (m.q, m.f);
    return m;
}

} // namespace kesmo
