#pragma once
// Texts of the protocol core that the user reads (button captions, list entries, what a field
// accepts, exception names) are written in Chinese and marked with VX16T_TRANSLATE_NOOP. The core
// keeps them as they are; the window and the command-line tool show them translated
// (ProtocolText of src/lang), and lupdate collects them as it does QT_TRANSLATE_NOOP.
#define VX16T_TRANSLATE_NOOP(context, text) text
