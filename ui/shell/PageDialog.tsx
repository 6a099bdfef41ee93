import './pageDialog.css';

import { useId, useRef } from 'react';

import { useDialogFocus } from './useDialogFocus';
import type { DialogRequest } from './usePageDialog';

// Modal over the whole page; Escape answers as Cancel does (as OK for a message). A question starts on
// Cancel, so that Enter pressed at once, or a key meant for the text, answers it without harm.
export function PageDialog({ request }: { request: DialogRequest }) {
  const textId = useId();
  const box = useRef<HTMLDivElement>(null);
  const first = useRef<HTMLButtonElement>(null);
  useDialogFocus(box, { first, onEscape: () => request.answer(!request.withCancel) });
  return (
    <div className="page-dialog-backdrop">
      <div
        ref={box}
        className="page-dialog"
        role={request.withCancel ? 'alertdialog' : 'dialog'}
        aria-modal="true"
        aria-describedby={textId}
        tabIndex={-1}
      >
        <p className="page-dialog-text" id={textId}>
          {request.text}
        </p>
        <div className="page-dialog-buttons">
          {request.withCancel && (
            <button ref={first} type="button" onClick={() => request.answer(false)}>
              Cancel
            </button>
          )}
          <button ref={request.withCancel ? undefined : first} type="button" onClick={() => request.answer(true)}>
            OK
          </button>
        </div>
      </div>
    </div>
  );
}
