#pragma once

#include <functional>
#include <string>

namespace brumo::hostile
{
// Runs body in a process of its own, forked from the test, so that a crash
// or a hang ends only that process and the next case starts afresh. The
// body uses GoogleTest's assertions as any test does; they are reported from
// the child. The case passes when the child ends normally, within the time
// given, with no failure of its own (under a sanitizer, no report either).
void expectInOwnProcess (const std::string& what, const std::function<void()>& body, int timeoutSeconds = 60);

// A case's description as a GoogleTest name: letters and digits, the rest
// turned into underscores.
std::string caseName (const std::string& description);
} // namespace brumo::hostile
