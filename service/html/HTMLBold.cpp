#include "service/html/HTMLBold.h"

#include "service/Document.h"

void HTMLBold::Apply(Document* document) { document->SetBold(!m_Closing); }
