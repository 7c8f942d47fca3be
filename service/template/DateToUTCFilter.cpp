/*
 * Selects the UTC form for dateformat; any parameter throws.
 */
#include "service/template/DateToUTCFilter.h"

void DateToUTCFilter::Apply(TemplateValue& value) const { SelectDateForm(value, EmailDate::kUtc); }
