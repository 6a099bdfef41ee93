import { useRef } from 'react';

import { COMING_SOON_TEXTS, type ComingSoonKind } from './boardTexts';
import { Modal } from './Modal';

// Nothing is read or imported from the other programs yet.
export function ComingSoonDialog({ kind, onClose }: { kind: ComingSoonKind; onClose: () => void }) {
  const ok = useRef<HTMLButtonElement>(null);
  return (
    <Modal role="dialog" first={ok} onClose={onClose}>
      <h2>Import is coming soon</h2>
      <p>{COMING_SOON_TEXTS[kind]}</p>
      <p className="muted">Your notes will be read on this computer only. Nothing is uploaded.</p>
      <button ref={ok} type="button" className="btn" onClick={onClose}>
        OK
      </button>
    </Modal>
  );
}
