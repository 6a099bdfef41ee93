// The dialog of the file being imported: what it holds, or why it cannot be imported.
import { useRef } from 'react';

import { previewHeading, previewMoreLine, previewTitles, renamedSentence } from './boardTexts';
import type { ImportDialogState } from './importFiles';
import { Modal } from './Modal';

export interface ImportDialogProps {
  dialog: ImportDialogState;
  onImport: () => void;
  onClose: () => void;
}

export function ImportDialog({ dialog, onImport, onClose }: ImportDialogProps) {
  // The file was chosen or opened to be imported: Enter imports it, Escape cancels.
  const first = useRef<HTMLButtonElement>(null);
  if (dialog.kind === 'error') {
    return (
      <Modal role="alertdialog" first={first} shows={dialog} onClose={onClose}>
        <h2>Can't import that file</h2>
        {dialog.fileName !== '' && <p className="muted">{dialog.fileName}</p>}
        <p>{dialog.message}</p>
        <button ref={first} type="button" className="btn" onClick={onClose}>
          OK
        </button>
      </Modal>
    );
  }
  const { plan } = dialog;
  const more = previewMoreLine(plan);
  const renamed = renamedSentence(plan.renamedCount);
  return (
    <Modal boxClass="modal left" role="dialog" labelledBy="imp-title" first={first} shows={dialog} onClose={onClose}>
      <h2 id="imp-title">{previewHeading(plan.count)}</h2>
      <p className="muted">From {dialog.fileName}</p>
      <ul className="preview-list">
        {previewTitles(plan).map((title, index) => (
          <li key={index}>{title}</li>
        ))}
        {more && <li className="muted">{more}</li>}
      </ul>
      {renamed && <p className="muted">{renamed}</p>}
      <div className="update-actions">
        <button ref={first} type="button" className="btn primary" onClick={onImport}>
          Import
        </button>
        <button type="button" className="btn" onClick={onClose}>
          Cancel
        </button>
      </div>
    </Modal>
  );
}
