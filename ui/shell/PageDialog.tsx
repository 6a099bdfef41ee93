import './pageDialog.css';

import { useId, type KeyboardEvent } from 'react';

import type { DialogRequest } from './usePageDialog';

// Modal over the whole page; Escape answers as Cancel does (as OK for a message).
export function PageDialog({ request }: { request: DialogRequest }) {
  const textId = useId();
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    request.answer(!request.withCancel);
  };
  return (
    <div className="page-dialog-backdrop" onKeyDown={onKeyDown}>
      <div
        className="page-dialog"
        role={request.withCancel ? 'alertdialog' : 'dialog'}
        aria-modal="true"
        aria-describedby={textId}
      >
        <p className="page-dialog-text" id={textId}>
          {request.text}
        </p>
        <div className="page-dialog-buttons">
          {request.withCancel && (
            <button type="button" onClick={() => request.answer(false)}>
              Cancel
            </button>
          )}
          <button type="button" autoFocus onClick={() => request.answer(true)}>
            OK
          </button>
        </div>
      </div>
    </div>
  );
}
