#pragma once

#include <QString>

// What the message window says when a sign-in or a session fails, by the
// core library's session error (`Vyx::Sessions::SessionManagerBase::Error`).
struct SessionErrorText
{
    bool critical = false; // a critical box, else a warning
    QString title;
    QString text;
};

// The translated title and text for `error`; an error without a text of its
// own gets the general one ("Login Failed").
SessionErrorText sessionErrorText(int error);

// The same where the back end told why (`cause`, a
// Vyx::Backend::Protocol::FailureCause, with `reason`: the server's name or
// its own words): each cause has its own text; no cause gives the error's.
SessionErrorText sessionErrorText(int error, int cause, const QString& reason);
