#include "service/html/HTMLUnderline.h"

#include "service/Document.h"

void HTMLUnderline::Apply(Document* document) { document->SetUnderline(!m_Closing); }
