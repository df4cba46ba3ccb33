#pragma once

// Creates a control into the member of the same name and gives it that name as its objectName,
// so that the member, the objectName and the name the other modules and tests use never differ.
#define LT_NEW(member, Type, ...)                                                                  \
    (member = new Type(__VA_ARGS__), member->setObjectName(QStringLiteral(#member)), member)
