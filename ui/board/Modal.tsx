// A dialog box over the board: a click on the backdrop closes it, a click inside the box does not.
import type { ReactNode } from 'react';

export interface ModalProps {
  boxClass?: string;
  role: 'dialog' | 'alertdialog';
  labelledBy?: string;
  onClose: () => void;
  children: ReactNode;
}

export function Modal({ boxClass = 'modal', role, labelledBy, onClose, children }: ModalProps) {
  return (
    <div className="modal-backdrop" role="presentation" onClick={onClose}>
      <div
        className={boxClass}
        role={role}
        aria-modal="true"
        aria-labelledby={labelledBy}
        onClick={(event) => event.stopPropagation()}
      >
        {children}
      </div>
    </div>
  );
}
