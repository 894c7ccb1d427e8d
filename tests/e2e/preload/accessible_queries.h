#pragma once

#include <QString>

#include <optional>

// The driver's questions about what a screen reader reads beyond the focused control; each
// request is one line, each answer one line:
//   text <name>  -> the text of the visible control named <name> (a drop-down's choice), as its
//                   text interface gives it; "none" when it has no text or there is no such control
//   values       -> the value changes announced so far, "<name>=<value>", separated by " | "
//   dialog       -> "<role>|<name>|<description>": the nearest dialog above the focused control in
//                   the tree and the description of that control; "none" outside a dialog
//   listed <name> -> "yes" when a visible control named <name> is reached from its window down the
//                   tree, "no" when it is left out, "none" when there is no such control
//   alert        -> the children of the alert on screen as accessibleSummary writes them,
//                   separated by " ; " (one whose parent or index is wrong marked "misplaced"),
//                   or "none"
//   under-alert  -> the names of the controls (Tab stops) the alert on screen lies over, the
//                   focused one marked "*", separated by " | "; empty when none, "none" without
//                   an alert
// UI thread.
namespace AccessibleQueries
{
// Starts recording announced value changes (once, when the driver starts).
void startRecording();
// The answer to `request`; none when the request is not one of these.
std::optional<QString> answer(const QString& request);
} // namespace AccessibleQueries
