#pragma once

// What must happen before OpenAL's first call, as it reads its settings and chooses its backend
// only then.
namespace soundlibraries {

// Keeps OpenAL and libasound from printing: the game prints nothing.
void quietOnce();

// Whether OpenAL may start now: not while the session's sound server is expected but does not
// answer, as OpenAL would never use it once it is up.
bool mayStartOpenAl();

} // namespace soundlibraries
