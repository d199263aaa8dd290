// What a modal dialog hands back to the code that opened it.
#pragma once

#include <QDialog>

enum class DialogResult { Cancel, Ok, Yes, No };

/// A frameless modal dialog of the game.
class GameDialog : public QDialog {
    Q_OBJECT
public:
    explicit GameDialog(QWidget *parent = nullptr) : QDialog(parent) {}
    /// Shows the dialog modally and returns how it was closed.
    DialogResult ShowModal() { return exec() == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel; }
};
