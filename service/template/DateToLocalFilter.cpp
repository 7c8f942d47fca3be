/*
 * Selects the local-time form for dateformat; any parameter throws.
 */
#include "service/template/DateToLocalFilter.h"

void DateToLocalFilter::Apply(TemplateValue& value) const { SelectDateForm(value, EmailDate::kLocal); }
