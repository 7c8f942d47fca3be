/*
 * Selects the form as written for dateformat; any parameter throws.
 */
#include "service/template/DateToOrignalFilter.h"

void DateToOrignalFilter::Apply(TemplateValue& value) const { SelectDateForm(value, EmailDate::kWritten); }
