/*
 * An opening tag turns underline on and a closing one turns it off.
 */
#include "service/html/HTMLUnderline.h"

#include "service/print/Document.h"

void HTMLUnderline::Apply(Document* document) { document->SetUnderline(!m_Closing); }
