// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/Experiment.h"

#include <QString>

#include <vector>

// Templates of experiment sheets: the standard first-year experiments, built into the program
// (lab/templates/*.qzlab, each with its columns, instrument limits, formulas and a sample data
// set), and the sheets a teacher saved as templates in the user's folder. A template is an
// ordinary version-2 sheet; opening one gives a new sheet with its readings as typed.
namespace lab {

struct TemplateInfo {
    // A built-in's id ("pendulum"), or the name a user's template was saved under.
    QString id;
    // The built-in's title in both languages, as the file gives it, and its two halves; a user's
    // template shows its name in all three.
    QString title, titleZh, titleEn;
    bool builtIn = false;
    QString path; // its resource, or the user's file
};

// The built-ins in the order a course meets them.
std::vector<TemplateInfo> BuiltInTemplates();
// The user's *.qzlab in UserTemplateFolder(), by name; none while the folder does not exist.
std::vector<TemplateInfo> UserTemplates();
// The built-ins, then the user's.
std::vector<TemplateInfo> ListTemplates();

// The sheet a template holds. Throws a bilingual Exception: an id that is neither a built-in nor
// a user's template (built-ins first), or the user's file cannot be read or is no usable sheet.
ExperimentSheet LoadTemplate(const TemplateInfo& t);
ExperimentSheet LoadTemplate(const QString& id);

// Where the user's templates live: "templates" in the user's configuration folder (on Windows
// under %LOCALAPPDATA%), which an installed program can write; ends with a separator.
QString UserTemplateFolder();
// The file a template of this name is saved in. Throws a bilingual Exception for a name that
// cannot be a file's name on Windows and Linux alike (empty, a character such as / or :, a device
// name such as CON, over 100 characters). A trailing ".qzlab" is dropped.
QString UserTemplatePath(const QString& name);
// Saves 'sheet' as the user's template 'name', replacing one of that name, whole or not at all;
// returns its path. A sheet without a title takes the name as its title. Throws as
// UserTemplatePath, or when the folder or file cannot be written.
QString SaveAsTemplate(const ExperimentSheet& sheet, const QString& name);

// A bilingual title's Chinese and English halves: up to its last Chinese character, and the rest;
// a title without Chinese is both.
void SplitTitle(const QString& title, QString& chinese, QString& english);

} // namespace lab
