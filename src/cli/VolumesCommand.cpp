/*
 * Surveys the mounted volumes and prints the result as JSON. The volume source supplies the list,
 * the diagnostics code turns it into a survey and then into JSON, and the command adds nothing of
 * its own.
 */
#include "cli/Command.h"
#include "cli/CommandRegistry.h"
#include "cli/Context.h"
#include "cli/JsonOutput.h"
#include "diagnostics/VolumeSurvey.h"
#include "platform/volumes/MountedVolume.h"

namespace cli {

namespace {

class VolumesCommand : public Command
{
public:
    CommandSpec spec() const override
    {
        CommandSpec s = CommandSpec::withoutFiles(
            QStringLiteral("volumes"),
            QStringLiteral("survey the mounted volumes: the system disk and the disks that could take backups"));
        s.details = QStringLiteral(
            "Prints JSON: \"systemDisk\" (name, format, sizes of the volume mounted at /, or null),\n"
            "\"backupDisks\" (the candidate backup disks, in mount order) and \"localSnapshots\", each\n"
            "record under the survey's field names (volumeName, volumeMountStr, volumeFileSystemStr,\n"
            "isRemoveable, isReadOnly, isTMTargetDisk, the sizes as text and in bytes).");
        return s;
    }

    int run(const Invocation &, Context &context) override
    {
        // Passed on by value of its list: the survey works on the volumes returned by this one
        // call, not on later mounts.
        const volumes::SystemVolumeSource source;
        json::print(context.out(), diagnostics::surveyToJson(diagnostics::readLocalDiskandVolume(source.mountedVolumes())));
        // The status does not depend on what was found: a missing system disk shows as null in the
        // JSON, so scripts must look there.
        return ExitOk;
    }
};

} // namespace

} // namespace cli

LUMETAG_CLI_COMMAND(cli::VolumesCommand)
