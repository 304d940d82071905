#pragma once
// The texts of the personal-contacts pages, the safety bar and the report sheet, in the UI
// language.
#include <QtCore/QString>

namespace quilta::contacts_text {

QString pageTitle();
QString notEligible();
QString requestsReceived();
QString accept();
QString decline();
QString addById();
QString idHint();
QString search();
QString alreadyContact();
QString yourCompany();
QString waiting();
QString add();
QString pasteInvite();
QString invalidInvite();
QString myIdLinkQr();
QString changeId();
QString qrCaption();
QString copyLink();
QString share();
QString findMeById();
QString newLink();
QString newLinkDone();
QString inviteByEmail();
QString emailHint();
QString send();
QString invitationSent();
QString badEmail();
QString requestsSent();
QString cancelRequest();
QString blockedHeading();
QString unblock();
QString changeMyId();
QString save();
QString idUpdated();
QString cancelDialog();

// Add-by-code page.
QString linkNoLongerValid();
QString ownLink();
QString alreadyInContacts();
QString addToContacts();

// Safety bar and report sheet.
QString removeContact();
QString block();
QString report();
QString confirmRemove();
QString confirmBlock();
QString blockedToast();
QString reportExplanation();
QString noteHint();
QString alsoBlock();
QString sendReport();

}  // namespace quilta::contacts_text
