#pragma once
#include "service/template/TemplateVariables.h"

class Message;

// The variables that the save, run and forward actions' templates use, from the message's current
// part: serial, subject, from, to, body, date (only when the Date header is not empty) and now.
// A Date header that cannot be read leaves "date" out and is logged, once per message, instead of
// failing the action. "body" is read from the message when a template first names it, so the
// variables must not outlive the message.
TemplateVariables BuildTemplateVariables(Message& message);
