/*
 * A closing tag sets bold off outright, not back to its earlier state.
 */
#include "service/html/HTMLBold.h"

#include "service/print/Document.h"

void HTMLBold::Apply(Document* document) { document->SetBold(!m_Closing); }
