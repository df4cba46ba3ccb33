/*
 * Connects the photo commands to the rewrite pipeline and to the printed results.
 * runPhotoOperation builds one request from the FILEs, the storage folder and the prepared
 * operation, runs it and passes each result to the Context. showSinglePhoto does the checks for
 * commands that take one photo, and the two small reporters turn a refusal or a list export into
 * an exit status. The storage folder is checked before any photo is read.
 */
#include "cli/PhotoWalk.h"

#include "cli/Context.h"
#include "platform/reveal/Revealer.h"

namespace cli {

SinglePhoto showSinglePhoto(const Invocation &invocation, Context &context, const QString &commandName)
{
    // Returned on each failure with item left null, which is what makes ok() false; status then
    // carries the answer.
    SinglePhoto none;
    if (invocation.files.size() != 1) {
        none.status = context.usageError(QStringLiteral("%1 takes one FILE").arg(commandName));
        return none;
    }
    const StorageFolder storage = context.storageFolder();
    if (!storage.ok()) {
        none.status = context.usageError(storage.error);
        return none;
    }
    const IKImageItemPtr item = Context::catalogueOf(invocation.files).first();
    photo::PhotoDisplay display = photo::displayPhoto(item->filePath, item->fileName);
    if (!display.shown()) {
        context.skip(item->filePath, display.error);
        none.status = context.status();
        return none;
    }
    // The values follow the member order of SinglePhoto, so reordering that struct means
    // reordering them here.
    return {item, std::move(display), storage.path, 0};
}

int runPhotoOperation(const Invocation &invocation, Context &context, const rewrite::Choices &choices,
                      const rewrite::Operation &operation)
{
    const StorageFolder storage = context.storageFolder();
    if (!storage.ok())
        return context.usageError(storage.error);

    // The request keeps only a pointer to the revealer, so it must live until rewrite::run
    // returns.
    reveal::NullRevealer revealer;
    rewrite::Request request;
    request.catalogue = Context::catalogueOf(invocation.files);
    // The selection is taken from request.catalogue, which must be filled first.
    request.selection = Context::everyItemOf(request.catalogue);
    request.storageFolder = storage.path;
    request.choices = choices;
    request.operation = operation;
    request.revealer = &revealer;

    const rewrite::Result result = rewrite::run(request);
    for (const QString &path : result.written)
        context.written(path);
    for (const rewrite::Skipped &skipped : result.skipped)
        context.skip(skipped.path, skipped.reason);
    // These files are not reported as skips, only named in a warning.
    for (const QString &path : result.copiedUnchanged)
        context.message(QStringLiteral("warning: ") + path + QStringLiteral(": copied unchanged, this file type cannot be rewritten"));
    if (result.creationDatesUnsupported)
        context.err() << "lumetag-cli: warning: the storage volume keeps no creation dates; "
                         "only modification dates were set"
                      << Qt::endl;
    return context.status();
}

int refuse(Context &context, const QString &message, const QString &information)
{
    // For example, "Bad value" with "Use a number" becomes "Bad value: Use a number"; without
    // information no colon is added.
    return context.usageError(information.isEmpty() ? message : message + QStringLiteral(": ") + information);
}

int reportListWritten(const plistexport::ExportResult &result, Context &context)
{
    if (!result.ok()) {
        // The error goes out as a plain message, not as a skip, so the status is given explicitly
        // instead of being asked of the Context.
        context.message(result.error);
        return ExitSkipped;
    }
    context.written(result.path);
    return context.status();
}

} // namespace cli
