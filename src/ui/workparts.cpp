/*
 * Creates named widgets owned by the parent passed in, and a button row that the caller still has
 * to place.
 */
#include "ui/workparts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vx16t {

QPushButton* MakeButton(const QString& text, const char* name, QWidget* parent, bool enabled)
{
    auto* button = new QPushButton(text, parent);
    // The name is copied into a QString as Latin-1, so the pointer need not outlive the call.
    button->setObjectName(QLatin1String(name));
    button->setEnabled(enabled);
    return button;
}

QLabel* MakeStatusLine(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    return label;
}

QPlainTextEdit* MakeReadOnlyText(const char* name, QWidget* parent)
{
    auto* text = new QPlainTextEdit(parent);
    text->setObjectName(QLatin1String(name));
    text->setReadOnly(true);
    return text;
}

QHBoxLayout* MakeButtonRow(std::initializer_list<QPushButton*> left,
                           std::initializer_list<QPushButton*> right)
{
    // Has no parent yet: the caller owns the row until it is set on a widget or added to another
    // layout.
    auto* row = new QHBoxLayout;
    for (QPushButton* button : left)
        row->addWidget(button);
    // Takes the spare width, so the right group stays at the right end even when left is empty.
    row->addStretch();
    for (QPushButton* button : right)
        row->addWidget(button);
    return row;
}

} // namespace vx16t
