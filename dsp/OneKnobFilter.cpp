#include "dsp/OneKnobFilter.h"

#include <algorithm>
#include <cmath>

namespace kesmo
{

FilterMapping mapFilterKnob (double position, double sampleRate) noexcept
{
    FilterMapping m;
    m.position = position;
    m.sampleRate = sampleRate;

    if (position > 0.51)
    {
        m.side = FilterMapping::Side::highPass;
        m.t = (position - 0.51) / 0.49;
        m.q = std::min (0.85, std::pow (std::pow (m.t, 0.2) * 0.8, 0.2));
        m.cutoff = std::min (0.99, std::pow (m.t, 4.0)) * 24000.0;
    }
    else if (position < 0.49)
    {
        m.side = FilterMapping::Side::lowPass;
        m.t = position / 0.49;
        const auto c = std::max (0.0111, std::pow (m.t, 3.0));
        m.q = std::pow ((1.0 - c) * 0.85, 0.3);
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
