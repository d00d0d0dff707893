#pragma once

#include <QString>

namespace corvalen {

// The key in the live page's address: 128 random bits from the system's secure source, written
// in the URL-safe base64 alphabet so it needs no escaping in a link or a QR code.
QString NewLiveKey();
// A key read back from a file is used only if it still looks like one we made: anything else
// (a hand-edited short word, characters that need escaping) is replaced by a new key.
bool IsUsableLiveKey(const QString& key);
// Compares without stopping at the first difference, so the time of a refusal tells a guesser
// nothing about how much of the key was right.
bool SameKey(const QString& a, const QString& b);

}  // namespace corvalen
