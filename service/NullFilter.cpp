/*
 * Template filter that leaves the value unchanged.
 */
#include "service/NullFilter.h"

void NullFilter::Apply(TemplateValue&) const {}
