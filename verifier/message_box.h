#pragma once

#include <string>

enum class MessageKind { Plain, Information, Warning, Error };

/// Shows a dialog with one OK button, and waits until it is closed.
void showMessage(MessageKind kind, const std::wstring& text);
