#include "service/html/HTMLItalic.h"

#include "service/print/Document.h"

// There is no nesting count: one closing tag turns italic off.
void HTMLItalic::Apply(Document* document) { document->SetItalic(!m_Closing); }
