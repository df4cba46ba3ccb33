/*
 * Wraps a libgphoto2 context so that the library's error text reaches the caller, and answers
 * driver lookups from one model table for the whole process. The library reports errors through a
 * callback, which stores the text in the context object until takeMessage() collects it.
 */
#include "platform/camera/LibraryContext.h"

#include <mutex>

namespace camera {

LibraryContext::LibraryContext()
    : m_context(gp_context_new())
{
    // The library keeps this pointer for its callbacks, so the object must stay at one address;
    // copying is deleted for that reason.
    if (m_context)
        gp_context_set_error_func(m_context, &LibraryContext::onError, this);
}

LibraryContext::~LibraryContext()
{
    if (m_context)
        gp_context_unref(m_context);
}

void LibraryContext::onError(GPContext *, const char *text, void *data)
{
    auto *self = static_cast<LibraryContext *>(data);
    self->m_message = QString::fromUtf8(text).simplified();
}

QString LibraryContext::takeMessage()
{
    QString message;
    // The swap empties the stored text, so a later failure cannot show an old message.
    message.swap(m_message);
    return message;
}

namespace {

// Loading the table opens every driver; it is read-only afterwards, so the threads of several
// devices share it.
CameraAbilitiesList *modelTable()
{
    static CameraAbilitiesList *table = nullptr;
    static std::once_flag once;
    // A failed load also counts as the one run: the table stays null and every later lookup
    // answers false.
    std::call_once(once, [] {
        CameraAbilitiesList *list = nullptr;
        if (gp_abilities_list_new(&list) < GP_OK)
            return;
        LibraryContext context;
        if (gp_abilities_list_load(list, context.get()) < GP_OK) {
            gp_abilities_list_free(list);
            return;
        }
        table = list;
    });
    return table;
}

} // namespace

bool abilitiesOf(const QString &model, CameraAbilities *abilities)
{
    CameraAbilitiesList *table = modelTable();
    if (!table)
        return false;
    const QByteArray name = model.toUtf8();
    const int index = gp_abilities_list_lookup_model(table, name.constData());
    return index >= GP_OK && gp_abilities_list_get_abilities(table, index, abilities) >= GP_OK;
}

} // namespace camera
