#pragma once

#include <QString>

class QWidget;

// The one question every editor asks before what was typed would be dropped (another item shown,
// the window closed): write the edits, discard them, or stay and keep editing.
namespace unsaved {

enum class Answer { Apply, Discard, Stay };

struct Question
{
    QString text;        // what is unsaved, e.g. "The editor has changes that were not applied."
    QString informative; // what each answer does
    QString applyButton; // "Apply", "Save", …
};

// Window-modal on parent; Escape stays. The box is named "unsavedEditsAlert".
Answer ask(QWidget *parent, const Question &question);

} // namespace unsaved
