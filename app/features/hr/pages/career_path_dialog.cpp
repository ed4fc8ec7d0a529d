#include "app/features/hr/pages/career_path_dialog.h"

#include "app/features/hr/services/career_path_service.h"
#include "app/features/hr/services/job_position_service.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace orvo {

namespace {

HrFormDialog::Texts careerPathTexts(bool editing)
{
    return {editing ? QStringLiteral("Edit Career Path") : QStringLiteral("Add Career Path"),
            editing ? QStringLiteral("Update career path information") : QStringLiteral("Define a career progression path"),
            editing ? QStringLiteral("Update") : QStringLiteral("Create"), QStringLiteral("career path")};
}

std::optional<QString> trimmedPathText(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

}  // namespace

CareerPathDialog::CareerPathDialog(HrServiceContext context, std::optional<CareerPath> path, QWidget* parent)
    : HrFormDialog(careerPathTexts(path.has_value()), parent), context_(std::move(context)), path_(std::move(path))
{
    setObjectName(QStringLiteral("careerPathDialog"));
    fromJob_ = addChoice(QStringLiteral("fromJob"), QStringLiteral("From Job *"), QString(),
                         QStringLiteral("From job is required"), false, QStringLiteral("Source job position"));
    toJob_ = addChoice(QStringLiteral("toJob"), QStringLiteral("To Job *"), QString(),
                       QStringLiteral("To job is required"), false, QStringLiteral("Target job position"));
    type_ = addChoice(QStringLiteral("pathType"), QStringLiteral("Path Type *"), QString());
    timeframe_ = addLineField(QStringLiteral("timeframe"), QStringLiteral("Typical Timeframe"),
                              QStringLiteral("e.g., 6-12 months, 1-2 years"));
    requirements_ = addTextArea(QStringLiteral("requirements"), QStringLiteral("Requirements"),
                                QStringLiteral("Skills, experience, or qualifications needed"), 3);
    description_ = addTextArea(QStringLiteral("pathDescription"), QStringLiteral("Description"),
                               QStringLiteral("Additional details about this career path"), 4);

    std::vector<HrChoice> jobs;
    for (const Job& job : JobPositionService(context_).getJobCatalog()) jobs.push_back({job.title, job.id});
    fromJob_->setChoices(jobs);
    toJob_->setChoices(jobs);
    std::vector<HrChoice> types;
    for (const QString& t : CareerPath::pathTypes) types.push_back({CareerPath::typeLabel(t), t});
    type_->setChoices(types);

    if (path_) {
        // A job that left the catalogue stays the choice, never the first job.
        fromJob_->select(path_->fromJobId, QStringLiteral("Unknown Job"));
        toJob_->select(path_->toJobId, QStringLiteral("Unknown Job"));
        type_->select(path_->pathType, path_->pathType);
        timeframe_->setText(path_->typicalTimeframe.value_or(QString()));
        requirements_->setPlainText(path_->requirements.value_or(QString()));
        description_->setPlainText(path_->description.value_or(QString()));
    } else {
        fromJob_->setCurrentIndex(-1);
        toJob_->setCurrentIndex(-1);
        type_->select(QStringLiteral("promotion"));
    }
    setSave([this] { return savePath(); });
    setErrorText(&HrServiceContext::userErrorText);
}

QString CareerPathDialog::savePath()
{
    const auto from = fromJob_->value();
    const auto to = toJob_->value();
    if (!from || !to) throw HrRuleError(QStringLiteral("Please select both from and to jobs"));
    if (*from == *to) throw HrRuleError(QStringLiteral("To job must be different from from job"));
    CareerPath p;
    if (path_) {
        p.id = path_->id;
        p.remoteId = path_->remoteId;
        p.createdAt = path_->createdAt;
    } else {
        p.createdAt = context_.now();
    }
    p.fromJobId = *from;
    p.toJobId = *to;
    p.pathType = type_->value().value_or(QStringLiteral("promotion"));
    p.typicalTimeframe = trimmedPathText(timeframe_->text());
    p.requirements = trimmedPathText(requirements_->toPlainText());
    p.description = trimmedPathText(description_->toPlainText());
    p.updatedAt = context_.now();
    p.isPushed = false;
    CareerPathService service(context_);
    if (p.id) {
        if (!service.updateCareerPath(p)) throw HrRuleError(QStringLiteral("it no longer exists"));
        return QStringLiteral("Career path updated successfully");
    }
    (void)service.createCareerPath(p);
    return QStringLiteral("Career path created successfully");
}

}  // namespace orvo

#include "moc_career_path_dialog.cpp"
