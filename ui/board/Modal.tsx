// A dialog box over the board: a click on the backdrop closes it, a click inside the box does not. It holds
// the keyboard while shown: the focus starts on `first` (else on the box), Tab stays inside, Escape closes.
import { useRef, type ReactNode, type RefObject } from 'react';

import { useDialogFocus } from '../shell/useDialogFocus';

export interface ModalProps {
  boxClass?: string;
  role: 'dialog' | 'alertdialog';
  labelledBy?: string;
  first?: RefObject<HTMLElement | null>;
  // A new value takes the focus to `first` again, for a box that stays for the next thing it shows.
  shows?: unknown;
  // Backdrop clicks and Escape; a dialog without it is left only through its buttons.
  onClose?: () => void;
  children: ReactNode;
}

export function Modal({ boxClass = 'modal', role, labelledBy, first, shows, onClose, children }: ModalProps) {
  const box = useRef<HTMLDivElement>(null);
  useDialogFocus(box, { first, onEscape: onClose, shows });
  return (
    <div className="modal-backdrop" role="presentation" onClick={onClose}>
      <div
        ref={box}
        className={boxClass}
        role={role}
        aria-modal="true"
        aria-labelledby={labelledBy}
        tabIndex={-1}
        onClick={(event) => event.stopPropagation()}
      >
        {children}
      </div>
    </div>
  );
}
