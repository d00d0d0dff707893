#pragma once

namespace corvalen {

// The window design names Japanese system faces; they render with the metric-compatible faces
// installed here while their names stay as stored.
void RegisterFontSubstitutes();

}  // namespace corvalen
